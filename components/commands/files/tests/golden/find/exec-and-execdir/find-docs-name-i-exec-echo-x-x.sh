#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find docs -name 'i*' -exec echo '$(x)' {} '|' x ';'
