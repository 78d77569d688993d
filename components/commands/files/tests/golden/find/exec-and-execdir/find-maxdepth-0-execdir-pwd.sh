#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find . -maxdepth 0 -execdir pwd ';'
