#@ fixture: tabs
expand -t 4,0 tab
