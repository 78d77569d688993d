#@ now: 0
cd /nope; pwd
