#@ fixture: home
#@ now: 1m30s
trash a.txt; touch a.txt; trash-restore a.txt
