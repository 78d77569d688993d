#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find docs -print -exec echo {} +
