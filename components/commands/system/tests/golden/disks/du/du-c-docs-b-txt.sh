#@ fixture: du
du -c docs b.txt
