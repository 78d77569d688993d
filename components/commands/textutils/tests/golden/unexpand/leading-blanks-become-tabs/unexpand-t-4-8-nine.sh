#@ fixture: tabs
unexpand -t 4,8 nine
