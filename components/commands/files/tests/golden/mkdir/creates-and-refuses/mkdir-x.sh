#@ fixture: tree
mkdir /x
