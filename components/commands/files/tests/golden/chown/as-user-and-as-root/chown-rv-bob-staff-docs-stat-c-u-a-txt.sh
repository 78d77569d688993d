#@ fixture: tree-as-root
chown -Rv bob:staff docs; stat -c %U a.txt
