#@ now: 0
jobs
