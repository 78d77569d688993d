#@ file: /home/ana/f "a\nb\nab\n"
grep -n b f
