#@ fixture: tree
mv -v a.txt B.sh docs; ls docs
