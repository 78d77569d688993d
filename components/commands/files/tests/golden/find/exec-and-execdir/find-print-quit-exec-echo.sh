#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find . -print -quit -exec echo {} +
