#@ file: /home/ana/out "old\n"
#@ input: "b\na\n"
sort -o out; echo "status $?"; cat out
