#@ fixture: files
[[ a =~ '(' ]]; echo $?
