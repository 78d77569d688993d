#@ fixture: tree
rm -Recurse -Force docs missing; ls
