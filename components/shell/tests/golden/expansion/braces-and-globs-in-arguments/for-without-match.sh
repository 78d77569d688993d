#@ fixture: expansion
for f in *.md; do echo $f; done
