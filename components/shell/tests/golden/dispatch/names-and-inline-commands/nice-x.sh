#@ now: 0
NICE x
