#@ fixture: tree
md q; ls -d q
