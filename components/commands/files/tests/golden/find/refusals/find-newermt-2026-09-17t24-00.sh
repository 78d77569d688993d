#@ fixture: tree
find . -newermt 2026-09-17T24:00
