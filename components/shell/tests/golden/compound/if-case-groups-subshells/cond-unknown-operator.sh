#@ fixture: files
[[ -q x ]]
