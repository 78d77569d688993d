#@ fixture: tabs
unexpand --all runs
