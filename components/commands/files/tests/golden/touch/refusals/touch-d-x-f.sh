#@ fixture: tree
#@ now: 5s
touch -d @x f
