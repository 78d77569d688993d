#@ file: /home/ana/f "a\tbcd\0"
strings f
