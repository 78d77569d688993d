#@ fixture: tree
mkdir -p q/r; rmdir -pv q/r; ls -d q
