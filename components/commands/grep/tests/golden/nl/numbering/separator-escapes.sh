#@ file: /home/ana/f "a\n"
nl -s '\t|\q' -w 1 f
