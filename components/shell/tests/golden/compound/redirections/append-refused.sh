#@ fixture: files
echo a >>ro; echo $?
