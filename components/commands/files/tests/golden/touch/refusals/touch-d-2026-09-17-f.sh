#@ fixture: tree
#@ now: 5s
touch -d 2026-09-17 f
