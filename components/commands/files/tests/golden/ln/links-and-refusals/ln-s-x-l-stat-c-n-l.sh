#@ fixture: tree
ln -s ../x l; stat -c %N l
