#@ file: /home/ana/f "a+\naa\n"
nl -b 'pa+' f
