#@ fixture: files
echo a >o 2>&1; read x <o; echo $x
