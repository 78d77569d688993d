#@ fixture: du
du docs nothing
