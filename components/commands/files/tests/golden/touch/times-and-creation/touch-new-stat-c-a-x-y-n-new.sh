#@ fixture: tree
#@ now: 5s
touch new; stat -c '%a %X %Y %n' new
