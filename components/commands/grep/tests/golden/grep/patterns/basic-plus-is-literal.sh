#@ file: /home/ana/f "a+b\naab\n"
grep 'a+b' f
