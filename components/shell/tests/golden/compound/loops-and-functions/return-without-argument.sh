#@ fixture: files
f() { false; return; }; f; echo $?
