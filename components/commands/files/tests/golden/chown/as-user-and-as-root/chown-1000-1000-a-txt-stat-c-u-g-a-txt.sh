#@ fixture: tree-as-root
chown 1000:1000 a.txt; stat -c %U:%G a.txt
