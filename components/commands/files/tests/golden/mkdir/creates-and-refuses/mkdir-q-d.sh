#@ fixture: tree
mkdir -q d
