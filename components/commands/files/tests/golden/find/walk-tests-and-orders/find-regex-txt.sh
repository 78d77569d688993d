#@ fixture: tree
#@ now: 3m
find . -regex '.*\.txt'
