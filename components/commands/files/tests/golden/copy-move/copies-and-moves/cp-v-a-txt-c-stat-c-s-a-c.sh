#@ fixture: tree
cp -v a.txt c; stat -c '%s %a' c
