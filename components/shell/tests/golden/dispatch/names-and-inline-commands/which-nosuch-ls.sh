#@ now: 0
which nosuch ls
