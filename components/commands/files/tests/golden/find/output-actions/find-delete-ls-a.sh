#@ fixture: tree
#@ now: 3m
find . -delete; ls -A
