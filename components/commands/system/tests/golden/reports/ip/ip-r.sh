#@ fixture: ip
ip r
