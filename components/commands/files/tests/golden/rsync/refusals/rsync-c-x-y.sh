#@ fixture: tree
rsync c:x y
