#@ fixture: files
f() { echo in; }; f >o; read x <o; echo $x
