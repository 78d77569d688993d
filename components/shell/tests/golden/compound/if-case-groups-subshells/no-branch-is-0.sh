#@ fixture: files
false; if false; then :; fi
