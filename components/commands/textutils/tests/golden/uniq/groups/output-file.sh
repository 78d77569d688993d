#@ file: /home/ana/in "b\nb\na\n"
uniq in out; echo "status $?"; cat out
