#@ fixture: home
#@ now: 1m30s
trash missing a.txt; ls
