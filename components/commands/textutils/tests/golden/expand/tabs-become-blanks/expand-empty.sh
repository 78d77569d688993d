#@ fixture: tabs
expand empty
