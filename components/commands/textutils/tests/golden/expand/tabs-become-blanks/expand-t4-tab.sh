#@ fixture: tabs
expand -t4 tab
