#@ file: /home/ana/f "a\n"
grep z f
