#@ fixture: ip
ip -4 addr
