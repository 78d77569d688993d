#@ file: /home/ana/a "a  b\n c\n"
#@ file: /home/ana/b "a b\nc \n"
#@ file: /home/ana/c "ab\nc\n"
diff -b a b; echo "status $?"; diff -b a c; echo "status $?"; diff -w a c; echo "status $?"
