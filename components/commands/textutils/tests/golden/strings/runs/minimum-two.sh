#@ file: /home/ana/f "abc\0defgh\n"
strings -n 2 f
