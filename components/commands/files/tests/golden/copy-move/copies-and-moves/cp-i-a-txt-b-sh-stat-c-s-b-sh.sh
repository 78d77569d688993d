#@ fixture: tree
cp -i a.txt B.sh; stat -c %s B.sh
