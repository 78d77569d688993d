#@ fixture: tree
#@ file: /home/ana/p/f "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
#@ now: 5s
truncate -s 10 n; stat -c %s n
