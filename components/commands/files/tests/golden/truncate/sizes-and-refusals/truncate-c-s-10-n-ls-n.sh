#@ fixture: tree
#@ file: /home/ana/p/f "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
#@ now: 5s
truncate -c -s 10 n; ls n
