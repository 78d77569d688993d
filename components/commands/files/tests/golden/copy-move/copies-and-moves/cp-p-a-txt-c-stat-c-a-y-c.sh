#@ fixture: tree
cp -p a.txt c; stat -c '%a %Y' c
