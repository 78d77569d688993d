#@ fixture: home
#@ now: 1m30s
trash -q a.txt
