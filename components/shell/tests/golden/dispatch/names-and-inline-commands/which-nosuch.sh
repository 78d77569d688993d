#@ now: 0
which nosuch
