#@ fixture: home
#@ now: 1m30s
gio trash --list
