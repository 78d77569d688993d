#@ fixture: tree
#@ now: 5s
touch -t 10011230 -d 2026-11-01T09:00 f; stat -c '%y' f
