#@ fixture: tree
cp -r docs a.txt
