#@ fixture: tabs
expand -x tab
