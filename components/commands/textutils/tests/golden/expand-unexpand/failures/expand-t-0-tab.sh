#@ fixture: tabs
expand -t 0 tab
