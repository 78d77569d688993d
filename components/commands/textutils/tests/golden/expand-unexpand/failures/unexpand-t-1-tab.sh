#@ fixture: tabs
unexpand -t -1 tab
