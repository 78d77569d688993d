#@ fixture: expansion
echo $( (echo hi) )
