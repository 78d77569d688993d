#@ fixture: files
echo a | { read x; echo $x; }
