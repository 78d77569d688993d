#@ now: 0
export A=1=2 B; printenv A
