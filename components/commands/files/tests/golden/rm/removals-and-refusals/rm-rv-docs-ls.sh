#@ fixture: tree
rm -rv docs; ls
