#@ file: /home/ana/f "abc\0defgh\n"
strings f
