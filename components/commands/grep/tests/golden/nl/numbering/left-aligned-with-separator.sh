#@ file: /home/ana/f "a\n"
nl -n ln -w 3 -s ': ' f
