#@ fixture: tabs
unexpand - eight < nine
