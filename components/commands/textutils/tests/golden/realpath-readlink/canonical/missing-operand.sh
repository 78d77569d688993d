#@ fixture: links
realpath
