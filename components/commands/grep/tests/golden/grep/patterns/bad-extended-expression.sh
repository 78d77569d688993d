#@ file: /home/ana/f "a\n"
grep -E '(a' f
