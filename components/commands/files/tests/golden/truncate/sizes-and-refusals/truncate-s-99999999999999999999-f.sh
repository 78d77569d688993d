#@ fixture: tree
#@ file: /home/ana/p/f "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
#@ now: 5s
truncate -s 99999999999999999999 f
