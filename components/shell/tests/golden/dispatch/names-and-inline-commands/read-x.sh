#@ now: 0
read x
