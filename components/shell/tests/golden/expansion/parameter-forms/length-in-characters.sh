#@ fixture: expansion
echo ${#accent} ${#nope}
