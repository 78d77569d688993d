#@ fixture: tabs
unexpand -a inner
