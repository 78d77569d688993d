#@ fixture: tabs
expand -t x tab
