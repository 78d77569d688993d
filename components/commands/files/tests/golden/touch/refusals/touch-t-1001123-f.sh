#@ fixture: tree
#@ now: 5s
touch -t 1001123 f
