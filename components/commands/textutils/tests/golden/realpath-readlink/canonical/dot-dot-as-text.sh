#@ fixture: links
realpath a/../b
