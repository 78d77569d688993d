#@ fixture: tree
install -p a.txt b; stat -c '%a %X %Y %U' b
