#@ fixture: tree-as-root
chown :g a.txt; stat -c %U:%G a.txt
