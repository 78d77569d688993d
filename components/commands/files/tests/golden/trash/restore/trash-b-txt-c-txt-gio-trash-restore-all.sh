#@ fixture: home
#@ now: 1m30s
trash b.txt c.txt; gio trash --restore --all
