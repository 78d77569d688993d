#@ fixture: tree
cp -nv a.txt B.sh; stat -c %s B.sh
