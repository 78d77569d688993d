#@ fixture: files
echo a >>new; echo b >>new; { read x; read y; echo $x$y; } <new
