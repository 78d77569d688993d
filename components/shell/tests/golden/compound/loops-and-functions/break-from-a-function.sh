#@ fixture: files
f() { break; }; for x in a b; do f; echo no; done
