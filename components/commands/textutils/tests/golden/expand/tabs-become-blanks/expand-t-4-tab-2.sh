#@ fixture: tabs
Expand -t 4 tab
