#@ fixture: du
du -d -1
