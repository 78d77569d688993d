#@ fixture: tabs
unexpand -i tab
