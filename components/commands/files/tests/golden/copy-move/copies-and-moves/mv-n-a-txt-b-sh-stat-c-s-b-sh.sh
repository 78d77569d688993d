#@ fixture: tree
mv -n a.txt B.sh; stat -c %s B.sh
