#@ fixture: tree
rsync -v a.txt b.txt; cat b.txt
