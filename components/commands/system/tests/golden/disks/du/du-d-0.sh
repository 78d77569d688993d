#@ fixture: du
du -d 0
