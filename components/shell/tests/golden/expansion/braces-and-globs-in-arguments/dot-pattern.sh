#@ fixture: expansion
echo .*.txt
