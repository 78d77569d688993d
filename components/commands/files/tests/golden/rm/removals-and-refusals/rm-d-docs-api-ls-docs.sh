#@ fixture: tree
rm -d docs/api; ls docs
