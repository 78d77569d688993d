#@ fixture: tree
rsync --delete docs /tmp
