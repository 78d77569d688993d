#@ fixture: tree
#@ now: 5s
touch -t 2701011230.45 f; stat -c '%y' f
