#@ fixture: links
realpath -e -q /missing /tmp
