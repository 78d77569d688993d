#@ file: /home/ana/f "1\n2\n3\n4\n5\n"
tail -n +x f
