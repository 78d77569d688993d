#@ now: 0
clear x
