#@ now: 0
hostname; whoami; uname -a; nproc
