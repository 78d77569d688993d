#@ fixture: tabs
unexpand tabfirst
