#@ fixture: tree
mkdir -pv x/y; ls x
