#@ fixture: tree
mv -f -i a.txt B.sh; stat -c %s B.sh
