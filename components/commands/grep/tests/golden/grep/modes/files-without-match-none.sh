#@ file: /home/ana/f "z\n"
grep -L z f
