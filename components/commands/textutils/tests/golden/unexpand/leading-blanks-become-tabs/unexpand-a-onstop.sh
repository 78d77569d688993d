#@ fixture: tabs
unexpand -a onstop
