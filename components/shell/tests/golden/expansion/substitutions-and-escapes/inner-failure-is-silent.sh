#@ fixture: expansion
echo "[$(ls /nonexistent)]"; echo $?
