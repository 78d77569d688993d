#@ fixture: tree-bob
#@ user: root
install -p shared c; stat -c '%a %U:%G' c
