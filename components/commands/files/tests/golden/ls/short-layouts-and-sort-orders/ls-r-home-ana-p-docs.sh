#@ fixture: tree
ls -R /home/ana/p/docs
