#@ fixture: tree
#@ file: /home/ana/p/f "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
#@ now: 5s
truncate -s 0 docs
