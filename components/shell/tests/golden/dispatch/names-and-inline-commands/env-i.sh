#@ now: 0
env -i
