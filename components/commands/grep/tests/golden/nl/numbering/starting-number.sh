#@ file: /home/ana/f "a\nb\nc\nd\n"
nl -v -2 f
