#@ fixture: tabs
expand tab nothing
