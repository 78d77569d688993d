#@ fixture: files
if false; then :; else echo $?; fi
