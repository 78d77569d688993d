#@ fixture: files
f() { local X=2; echo $X; }; X=1; f; echo $X
