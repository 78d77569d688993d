#@ input: "abcdef\nabxaaa\nabcaaa\n"
sort -t , -k 1.3,1.4
