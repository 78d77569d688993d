#@ fixture: tree
ln -sr ../x l; stat -c %N l
