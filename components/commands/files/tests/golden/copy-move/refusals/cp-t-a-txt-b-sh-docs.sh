#@ fixture: tree
cp -T a.txt B.sh docs
