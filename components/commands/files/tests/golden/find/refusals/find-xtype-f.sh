#@ fixture: tree
find . -xtype f
