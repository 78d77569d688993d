#@ now: 0
which
