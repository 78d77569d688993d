#@ fixture: files
(f() { :; }); f
