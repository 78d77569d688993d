#@ fixture: links
readlink -z
