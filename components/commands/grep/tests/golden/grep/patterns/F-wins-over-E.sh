#@ file: /home/ana/f "a|b\na\n"
grep -E -F 'a|b' f
