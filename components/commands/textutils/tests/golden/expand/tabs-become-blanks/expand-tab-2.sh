#@ fixture: tabs
expand < tab
