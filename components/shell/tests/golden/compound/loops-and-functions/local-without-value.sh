#@ fixture: files
f() { local X; echo "[$X]"; }; X=1; f; echo $X
