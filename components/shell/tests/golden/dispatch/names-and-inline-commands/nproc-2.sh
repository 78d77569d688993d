#@ now: 0
nproc 2
