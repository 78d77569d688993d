#@ fixture: expansion
echo $n:-y
