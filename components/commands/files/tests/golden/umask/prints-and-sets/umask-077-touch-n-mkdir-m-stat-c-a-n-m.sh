#@ fixture: tree
umask 077; touch n; mkdir m; stat -c %a n m
