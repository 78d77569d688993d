#@ file: /home/ana/f "1\n2\n3\n4\n"
sed 3q5 f; echo "status $?"; sed 3q f; echo "status $?"
