#@ fixture: scripts
#@ input: "first\nsecond\n"
read x y; echo "[$x][$y]"
