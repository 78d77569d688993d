#@ fixture: tree
install -m 640 a.txt docs/; stat -c %a docs/a.txt
