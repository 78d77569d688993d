#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find docs -maxdepth 1 -exec echo x{}y ';'
