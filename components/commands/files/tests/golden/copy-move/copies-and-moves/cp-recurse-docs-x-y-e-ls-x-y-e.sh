#@ fixture: tree
cp -Recurse docs x/y/e; ls x/y/e
