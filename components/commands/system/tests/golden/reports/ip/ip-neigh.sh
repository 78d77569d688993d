#@ fixture: ip
ip neigh
