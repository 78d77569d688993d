#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find a.txt -exec false ';' -print
