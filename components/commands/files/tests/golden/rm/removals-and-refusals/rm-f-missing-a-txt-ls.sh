#@ fixture: tree
rm -f missing a.txt; ls
