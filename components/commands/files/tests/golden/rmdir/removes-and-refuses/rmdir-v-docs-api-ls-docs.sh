#@ fixture: tree
rmdir -v docs/api; ls docs
