#@ fixture: tree-bob
#@ user: root
install shared c; stat -c '%a %U' c
