#@ file: /home/ana/f "a\n"
grep -L z f
