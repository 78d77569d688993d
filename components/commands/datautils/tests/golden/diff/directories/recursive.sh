#@ fixture: trees
diff -r -N left right
