#@ fixture: tabs
expand --tabs=4 tab
