#@ fixture: du
du -a
