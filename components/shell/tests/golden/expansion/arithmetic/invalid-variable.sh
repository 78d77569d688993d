#@ fixture: arithmetic
echo $((bad + 1))
