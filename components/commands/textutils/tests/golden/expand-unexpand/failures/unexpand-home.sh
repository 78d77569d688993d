#@ fixture: tabs
unexpand /home
