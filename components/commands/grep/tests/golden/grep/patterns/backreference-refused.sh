#@ file: /home/ana/f "aa\n"
grep 'a\1' f
