#@ fixture: arithmetic
echo $((1 / 0))
