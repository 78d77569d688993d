#@ fixture: du
du
