#@ file: /home/ana/f "1\n"
#@ file: /home/ana/out "old\n"
sed -n 'w out' f; cat out
