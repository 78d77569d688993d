#@ fixture: tree
install -D a.txt x/y/z; stat -c %a x x/y x/y/z
