#@ input: "a\na\nb\n"
#@ file: /home/ana/empty ""
sort -c -u; echo "status $?"; sort -c empty; echo "status $?"
