#@ fixture: trees
diff -r closed open; echo "status $?"; diff -r -N closed open
