#@ fixture: expansion
echo a{b,c}
