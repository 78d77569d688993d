#@ fixture: tabs
unexpand -a tabfirst
