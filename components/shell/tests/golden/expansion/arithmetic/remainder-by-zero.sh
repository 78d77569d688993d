#@ fixture: arithmetic
echo $((5 % 0))
