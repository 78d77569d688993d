#@ fixture: tabs
expand -t 4 - tab - < tab
