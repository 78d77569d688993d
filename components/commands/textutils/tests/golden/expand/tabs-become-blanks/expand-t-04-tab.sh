#@ fixture: tabs
expand -t +04 tab
