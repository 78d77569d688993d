#@ fixture: trees
diff -r left right
