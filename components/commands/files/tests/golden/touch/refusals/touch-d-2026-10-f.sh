#@ fixture: tree
#@ now: 5s
touch -d 2026-10 f
