#@ file: /home/ana/a "a\nb\nc"
#@ file: /home/ana/b "a\nb\nX"
cmp a b; cmp -s a b; echo "status $?"
