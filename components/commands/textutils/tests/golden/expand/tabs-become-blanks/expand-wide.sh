#@ fixture: tabs
expand wide
