#@ fixture: files
#@ input: "x\n"
f() { read l; echo "[$l]"; }; echo a | f
