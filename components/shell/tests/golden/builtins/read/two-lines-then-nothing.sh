#@ fixture: scripts
#@ input: "first\nsecond\n"
read a; read b; read c; echo $?; echo "$a|$b|[$c]"
