#@ file: /home/ana/f "a\n"
nl -w 2 -v 12345 f
