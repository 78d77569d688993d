#@ fixture: home
#@ now: 1m30s
trash a.txt; gio trash --empty
