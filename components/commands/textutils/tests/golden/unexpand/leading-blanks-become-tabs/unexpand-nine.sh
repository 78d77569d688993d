#@ fixture: tabs
unexpand nine
