#@ file: /home/ana/f "a\nb\n"
nl -n rz -w 4 -v -5 f
