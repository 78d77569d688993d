#@ fixture: tree
#@ now: 5s
touch /f
