#@ file: /home/ana/f "ab\n"
grep -o 'x*' f
