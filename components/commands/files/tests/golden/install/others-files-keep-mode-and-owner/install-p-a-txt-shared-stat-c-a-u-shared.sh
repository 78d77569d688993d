#@ fixture: tree-bob
install -p a.txt shared; stat -c '%a %U' shared
