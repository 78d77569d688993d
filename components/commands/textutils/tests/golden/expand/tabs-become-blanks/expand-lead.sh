#@ fixture: tabs
expand lead
