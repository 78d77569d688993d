#@ fixture: tabs
expand -t
