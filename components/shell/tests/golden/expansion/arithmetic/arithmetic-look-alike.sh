#@ fixture: arithmetic
echo $((echo hi))
