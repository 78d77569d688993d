#@ file: /home/ana/f "ab\naab\n"
grep 'a\{2\}b' f
