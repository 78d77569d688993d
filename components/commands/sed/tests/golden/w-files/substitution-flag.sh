#@ file: /home/ana/f "a\nb\n"
sed -n 's/a/x/w out' f; cat out
