#@ file: /home/ana/f "ab\xC3\xA9cd"
strings -n 2 f
