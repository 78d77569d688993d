#@ file: /home/ana/f "1\n2\n"
sed 'w out' f; cat out
