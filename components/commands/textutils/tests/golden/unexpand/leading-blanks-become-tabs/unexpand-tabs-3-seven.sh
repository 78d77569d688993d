#@ fixture: tabs
unexpand --tabs=3 seven
