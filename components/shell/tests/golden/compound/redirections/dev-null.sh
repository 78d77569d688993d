#@ fixture: files
echo a >/dev/null; echo b >/tmp/../dev/null; echo $?
