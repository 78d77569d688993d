#@ fixture: tree
ln -s -t docs a.txt; stat -c %N docs/a.txt
