#@ fixture: tree
#@ now: 5s
touch -a a.txt; stat -c '%X %Y %Z' a.txt
