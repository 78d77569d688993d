#@ fixture: tree
#@ now: 3m
find . -newermt '2026-09-17 09:01:30'
