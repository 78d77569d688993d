#@ file: /home/ana/f "a\0b\n"
strings -n 0 f
