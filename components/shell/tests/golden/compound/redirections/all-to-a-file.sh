#@ fixture: files
echo a &>o; read x <o; echo $x
