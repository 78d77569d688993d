#@ fixture: tree
cp -P link l2; stat -c %N l2
