#@ fixture: tree
ln -sr /home/ana/p l; stat -c %N l
