#@ fixture: du
du b.txt
