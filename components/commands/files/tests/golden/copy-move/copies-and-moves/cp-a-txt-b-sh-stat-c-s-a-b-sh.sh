#@ fixture: tree
cp a.txt B.sh; stat -c '%s %a' B.sh
