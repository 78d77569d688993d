#@ fixture: tree
#@ file: /home/ana/p/f "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
#@ now: 5s
truncate --size=1k f; stat -c %s f
