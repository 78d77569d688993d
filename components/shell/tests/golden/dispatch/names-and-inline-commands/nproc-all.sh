#@ now: 0
nproc --all
