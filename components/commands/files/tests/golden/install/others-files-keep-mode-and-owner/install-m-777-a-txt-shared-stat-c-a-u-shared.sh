#@ fixture: tree-bob
install -m 777 a.txt shared; stat -c '%a %U' shared
