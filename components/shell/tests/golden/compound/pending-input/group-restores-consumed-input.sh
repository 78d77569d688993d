#@ fixture: files
#@ input: "x\n"
{ read x; echo $x; } >o; read y; echo $y
