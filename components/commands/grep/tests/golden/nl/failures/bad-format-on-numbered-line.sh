#@ file: /home/ana/f "a\n"
nl -n xx f
