#@ file: /home/ana/f "a\n"
nl -b 'pa\1' f
