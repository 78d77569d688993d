#@ fixture: tree
echo -n HELLO > b; rsync -v a.txt b; cat b
