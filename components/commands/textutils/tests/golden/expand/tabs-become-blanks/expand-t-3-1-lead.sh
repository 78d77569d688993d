#@ fixture: tabs
expand -t 3,1 lead
