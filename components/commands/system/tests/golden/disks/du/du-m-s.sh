#@ fixture: du
du -m -s
