#@ fixture: tree
mv -i a.txt B.sh; stat -c %s B.sh
