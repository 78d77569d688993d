#@ file: /home/ana/f "a\n"
nl f missing
