#@ fixture: files
for x in a b; do break; echo no; done
