#@ fixture: tree
#@ now: 5s
touch -m a.txt; stat -c '%X %Y %Z' a.txt
