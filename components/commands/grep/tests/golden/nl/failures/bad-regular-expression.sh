#@ file: /home/ana/f "a\n"
nl -b 'p\(a' f
