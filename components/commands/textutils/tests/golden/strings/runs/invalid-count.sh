#@ file: /home/ana/f "abcd"
strings -n x f
