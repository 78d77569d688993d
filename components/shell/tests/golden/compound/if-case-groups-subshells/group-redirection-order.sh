#@ fixture: files
{ echo a; echo b >&2; } 2>&1 >out; read x <out; echo $x
