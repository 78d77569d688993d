#@ fixture: files
[[ a == ]]
