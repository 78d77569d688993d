#@ fixture: home
#@ now: 1m30s
trash a.txt; trash .local/share/Trash/files
