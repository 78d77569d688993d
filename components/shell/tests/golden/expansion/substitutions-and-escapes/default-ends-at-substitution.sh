#@ fixture: expansion
echo ${nope:-$(echo d)}
