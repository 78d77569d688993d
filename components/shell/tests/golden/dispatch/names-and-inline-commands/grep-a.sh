#@ now: 0
grep a
