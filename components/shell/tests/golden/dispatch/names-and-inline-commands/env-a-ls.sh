#@ now: 0
env A ls
