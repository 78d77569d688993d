#@ fixture: tabs
unexpand -t 00 tab
