#@ fixture: ip
ip link
