#@ fixture: ip
ip
