#@ fixture: tree
#@ now: 5s
touch -d 2026-10-01T12:30:15Z f; stat -c '%Y' f
