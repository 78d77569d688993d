#@ fixture: files
{ echo out; echo err >&2; } >o 2>o; { read a; read b; echo $a $b; } <o
