#@ fixture: du
du -a b.txt
