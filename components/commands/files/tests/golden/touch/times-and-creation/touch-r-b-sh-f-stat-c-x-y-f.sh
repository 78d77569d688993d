#@ fixture: tree
#@ now: 5s
touch -r B.sh f; stat -c '%X %Y' f
