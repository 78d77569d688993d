#@ fixture: tree
ln -P a.txt h; stat -c '%i %h' h a.txt
