#@ fixture: tabs
unexpand -a wideinner
