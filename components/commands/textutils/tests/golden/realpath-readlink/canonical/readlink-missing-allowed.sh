#@ fixture: links
readlink -m /no/such/path
