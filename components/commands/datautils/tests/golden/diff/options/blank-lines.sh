#@ file: /home/ana/a "x\n\ny\n"
#@ file: /home/ana/b "x\ny\n"
diff -B a b; echo "status $?"; diff a b
