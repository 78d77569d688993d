#@ fixture: du
du -d x
