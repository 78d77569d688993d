#@ fixture: files
[[ ( a ]]
