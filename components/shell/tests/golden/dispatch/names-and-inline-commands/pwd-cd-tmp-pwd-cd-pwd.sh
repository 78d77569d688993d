#@ now: 0
pwd; cd /tmp; pwd; cd; pwd
