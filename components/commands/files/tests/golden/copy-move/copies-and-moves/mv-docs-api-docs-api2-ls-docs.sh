#@ fixture: tree
mv docs/api docs/api2; ls docs
