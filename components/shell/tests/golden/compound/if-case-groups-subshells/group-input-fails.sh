#@ fixture: files
{ echo no; } <missing
