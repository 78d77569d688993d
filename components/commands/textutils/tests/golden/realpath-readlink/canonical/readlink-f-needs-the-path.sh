#@ fixture: links
readlink -f /no/such/path
