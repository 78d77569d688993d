#@ file: /home/ana/f "a\nb\n"
grep 'a
' f
