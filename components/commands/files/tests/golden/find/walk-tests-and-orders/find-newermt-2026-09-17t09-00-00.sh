#@ fixture: tree
#@ now: 3m
find . -newermt 2026-09-17T09:00:00
