#@ file: /home/ana/a "same"
#@ file: /home/ana/b "same"
cmp a b; cmp -s a b; cmp -l a b; echo "status $?"
