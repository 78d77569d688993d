#@ fixture: tree
#@ now: 5s
touch /etc/f
