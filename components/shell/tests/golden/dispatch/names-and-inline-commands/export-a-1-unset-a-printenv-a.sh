#@ now: 0
export A=1; unset A; printenv A
