#@ fixture: files
echo a | while read l; do echo $l; done
