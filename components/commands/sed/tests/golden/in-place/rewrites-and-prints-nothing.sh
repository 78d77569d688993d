#@ file: /home/ana/f "x1\nx2\n"
sed -i s/x/y/ f; echo "status $?"; cat f
