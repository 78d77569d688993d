#@ fixture: ip
ip route list
