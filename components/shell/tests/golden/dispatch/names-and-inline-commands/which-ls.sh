#@ now: 0
which ls
