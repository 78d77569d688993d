#@ input: "one\ntwo\n"
sed s/o/0/g
