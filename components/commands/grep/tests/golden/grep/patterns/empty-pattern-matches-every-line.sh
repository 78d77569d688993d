#@ file: /home/ana/f "a\n\nb\n"
grep '' f
