#@ fixture: tree
mv -Recurse a.txt x
