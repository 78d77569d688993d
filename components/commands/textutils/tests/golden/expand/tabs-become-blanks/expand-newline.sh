#@ fixture: tabs
expand newline
