#@ fixture: tabs
expand -a tab
