#@ file: /home/ana/f "a\n"
grep -E 'a{1001}' f
