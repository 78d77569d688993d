#@ fixture: tree
#@ now: 3m
find / -maxdepth 1 -name 'h*'
