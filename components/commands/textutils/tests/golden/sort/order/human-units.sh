#@ input: "1M\n2K\n900K\n1500\n1k\n"
sort -h
