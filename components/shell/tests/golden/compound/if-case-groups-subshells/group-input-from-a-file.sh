#@ fixture: files
{ read a; read b; echo $b $a; } <f
