#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find docs -exec echo {} x + ';'
