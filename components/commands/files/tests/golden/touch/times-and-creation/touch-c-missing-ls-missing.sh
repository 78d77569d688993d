#@ fixture: tree
#@ now: 5s
touch -c missing; ls missing
