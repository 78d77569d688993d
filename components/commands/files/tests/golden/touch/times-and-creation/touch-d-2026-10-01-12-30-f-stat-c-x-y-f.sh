#@ fixture: tree
#@ now: 5s
touch -d '2026-10-01 12:30' f; stat -c '%X %Y' f
