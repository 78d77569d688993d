#@ fixture: files
f() { return 3; }; f; echo $?
