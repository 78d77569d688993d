#@ fixture: tree
mv link l2; stat -c %N l2
