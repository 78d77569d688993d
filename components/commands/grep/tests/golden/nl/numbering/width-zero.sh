#@ file: /home/ana/f "a\n\nb\n"
nl -w 0 -b t f
