#@ fixture: tree
cp -rv docs e; ls -R e
