#@ fixture: home
#@ now: 1m30s
trash-list -J
