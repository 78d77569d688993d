#@ fixture: files
for x in a b; do for y in c d; do continue 2; done; echo no; done
