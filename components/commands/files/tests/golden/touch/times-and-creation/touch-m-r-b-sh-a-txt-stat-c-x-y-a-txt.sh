#@ fixture: tree
#@ now: 5s
touch -m -r B.sh a.txt; stat -c '%X %Y' a.txt
