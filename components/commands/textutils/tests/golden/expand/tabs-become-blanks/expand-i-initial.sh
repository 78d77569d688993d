#@ fixture: tabs
expand -i initial
