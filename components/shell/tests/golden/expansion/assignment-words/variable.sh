#@ fixture: expansion
x=$sp; echo "[$x]"
