#@ now: 0
nosuch
