#@ fixture: tabs
unexpand inner
