#@ fixture: home
#@ now: 1m30s
trash -v a.txt
