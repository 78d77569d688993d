#@ file: /home/ana/f "a\n"
nl -n rz -w 3 f
