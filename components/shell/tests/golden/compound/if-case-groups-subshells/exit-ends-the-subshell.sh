#@ fixture: files
(exit 3); echo $?
