#@ fixture: du
du -sh /home/ana/
