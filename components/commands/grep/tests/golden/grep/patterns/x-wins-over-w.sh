#@ file: /home/ana/f "a\na b\n"
grep -x -w a f
