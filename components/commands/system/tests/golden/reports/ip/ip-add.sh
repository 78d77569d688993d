#@ fixture: ip
ip '' add
