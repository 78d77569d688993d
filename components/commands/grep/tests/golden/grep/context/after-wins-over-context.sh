#@ file: /home/ana/f "1\n2\n3\nx\n5\n6\n7\n"
grep -A 1 -C 2 x f
