#@ fixture: trees
diff left right; echo "status $?"; diff -N left right
