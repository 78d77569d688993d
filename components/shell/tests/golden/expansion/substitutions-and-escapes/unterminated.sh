#@ fixture: expansion
echo "$("
