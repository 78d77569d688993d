#@ fixture: tabs
unexpand seven
