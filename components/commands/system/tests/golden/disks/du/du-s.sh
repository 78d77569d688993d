#@ fixture: du
du -s
