#@ fixture: files
[[ a b ]]
