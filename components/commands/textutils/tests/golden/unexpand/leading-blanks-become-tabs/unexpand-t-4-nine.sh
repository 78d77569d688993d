#@ fixture: tabs
unexpand -t 4 nine
