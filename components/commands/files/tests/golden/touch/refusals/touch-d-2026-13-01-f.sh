#@ fixture: tree
#@ now: 5s
touch -d 2026-13-01 f
