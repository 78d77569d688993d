#@ fixture: tree
rsync a.txt b.txt; rsync -v a.txt b.txt
