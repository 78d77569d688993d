#@ fixture: tabs
unexpand empty newline
