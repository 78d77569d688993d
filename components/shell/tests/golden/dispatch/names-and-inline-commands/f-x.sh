#@ now: 0
[ -f /x
