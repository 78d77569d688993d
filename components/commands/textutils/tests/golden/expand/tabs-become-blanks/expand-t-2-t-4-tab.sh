#@ fixture: tabs
expand -t 2 -t 4 tab
