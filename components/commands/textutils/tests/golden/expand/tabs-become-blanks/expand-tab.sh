#@ fixture: tabs
expand tab
