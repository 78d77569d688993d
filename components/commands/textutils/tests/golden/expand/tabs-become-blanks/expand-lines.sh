#@ fixture: tabs
expand lines
