#@ fixture: tree
install -pm 600 a.txt b; stat -c '%a %Y' b
