#@ file: /home/ana/f "a\n\nb\n"
nl -b n f
