#@ fixture: home
#@ now: 1m30s
trash -f missing a.txt; ls
