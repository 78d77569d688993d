#@ fixture: tree
install -v a.txt missing docs || cat docs/a.txt
