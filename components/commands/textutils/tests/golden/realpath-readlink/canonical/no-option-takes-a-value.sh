#@ fixture: links
realpath -x a
