#@ fixture: files
echo a >
