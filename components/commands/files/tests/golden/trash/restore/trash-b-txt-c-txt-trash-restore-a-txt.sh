#@ fixture: home
#@ now: 1m30s
trash b.txt c.txt; trash-restore -a '*.txt'
