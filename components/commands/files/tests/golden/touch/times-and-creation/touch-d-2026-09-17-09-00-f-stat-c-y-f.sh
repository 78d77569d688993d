#@ fixture: tree
#@ now: 5s
touch -d '2026-09-17 09:00' f; stat -c '%Y' f
