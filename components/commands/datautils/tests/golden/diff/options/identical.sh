#@ file: /home/ana/a "same\n"
#@ file: /home/ana/b "same\n"
diff a b; echo "status $?"; diff -s a b
