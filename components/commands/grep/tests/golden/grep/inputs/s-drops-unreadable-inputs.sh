#@ file: /home/ana/f "a\n"
grep -s a missing f
