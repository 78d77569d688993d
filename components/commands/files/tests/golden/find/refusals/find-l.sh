#@ fixture: tree
find -L .
