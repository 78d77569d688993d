#@ fixture: du
du -b -s
