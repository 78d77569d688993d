#@ fixture: tree
mv -T a.txt docs
