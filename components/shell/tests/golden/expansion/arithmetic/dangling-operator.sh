#@ fixture: arithmetic
echo $((1 +))
