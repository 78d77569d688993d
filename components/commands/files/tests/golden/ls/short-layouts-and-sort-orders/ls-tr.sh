#@ fixture: tree
ls -tr
