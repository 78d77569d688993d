#@ fixture: links
realpath -e /missing
