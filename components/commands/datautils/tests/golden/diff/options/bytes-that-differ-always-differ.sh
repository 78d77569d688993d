#@ file: /home/ana/ff "\xFF\n"
#@ file: /home/ana/fe "\xFE\n"
#@ file: /home/ana/lf "a\n"
#@ file: /home/ana/nolf "a"
diff ff fe; echo "status $?"; diff lf nolf; echo "status $?"; diff -s -w lf nolf
