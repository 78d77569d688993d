#@ fixture: tree
install --mode=0600 a.txt B.sh docs; stat -c %a docs/a.txt docs/B.sh
