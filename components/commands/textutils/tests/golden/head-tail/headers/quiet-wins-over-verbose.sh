#@ file: /home/ana/f "1\n2\n3\n4\n5\n"
#@ file: /home/ana/g "x\ny\n"
tail -q -v -n 1 f g
