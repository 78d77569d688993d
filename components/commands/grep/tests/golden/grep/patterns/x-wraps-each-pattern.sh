#@ file: /home/ana/f "ab\ncd\nabcd\n"
grep -x -e ab -e cd f
