#@ fixture: tree
install a.txt b; stat -c %a b; cat b
