#@ file: /home/ana/f "a\n"
grep a missing f
