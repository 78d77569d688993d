#@ fixture: tree
#@ file: /home/ana/p/docs/it's ""
find . -name '*.txt' -exec echo {} ';'
