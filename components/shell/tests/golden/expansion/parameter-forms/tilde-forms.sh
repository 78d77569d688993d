#@ fixture: expansion
echo ~ ~/x a~ ~x "~"
