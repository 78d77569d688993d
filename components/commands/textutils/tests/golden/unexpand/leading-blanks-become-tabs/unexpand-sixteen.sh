#@ fixture: tabs
unexpand sixteen
