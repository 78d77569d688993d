#@ fixture: tree
rm link dangling; ls docs
