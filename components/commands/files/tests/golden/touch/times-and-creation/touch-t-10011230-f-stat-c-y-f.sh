#@ fixture: tree
#@ now: 5s
touch -t 10011230 f; stat -c '%Y' f
