#@ fixture: expansion
echo ${e:-d} ${nope:-d} ${nope:-$HOME}
