#@ fixture: tree
install -v -t docs a.txt link/../B.sh
