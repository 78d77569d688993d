#@ fixture: expansion
echo "[$(echo a; echo)]" "[$(echo)]"
