#@ fixture: tabs
expand -t 2,5 tabs
