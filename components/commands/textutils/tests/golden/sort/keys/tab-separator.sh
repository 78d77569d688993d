#@ input: "1\tz\n2\ty\n3\tx\n"
sort -t '\t' -k 2
