#@ fixture: tabs
unexpand eight
