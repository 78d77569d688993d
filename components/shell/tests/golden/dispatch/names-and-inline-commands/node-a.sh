#@ now: 0
node a
