#@ fixture: home
#@ now: 1m30s
trash a.txt; trash-restore a.txt; ls
