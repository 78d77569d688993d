#@ fixture: tree-as-root
chown alice: a.txt; stat -c %U:%G a.txt
