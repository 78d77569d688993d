#@ file: /home/ana/f "a\nb\nab\n"
grep -v -c a f
