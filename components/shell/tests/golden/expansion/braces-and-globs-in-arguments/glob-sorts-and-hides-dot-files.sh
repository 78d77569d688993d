#@ fixture: expansion
echo *.txt
