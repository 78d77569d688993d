#@ fixture: du
du -a docs/
