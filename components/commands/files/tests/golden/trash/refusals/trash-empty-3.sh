#@ fixture: home
#@ now: 1m30s
trash-empty 3
