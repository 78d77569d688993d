#@ fixture: expansion
echo $(echo $(echo hi))
