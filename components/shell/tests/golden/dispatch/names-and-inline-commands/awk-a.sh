#@ now: 0
awk a
