#@ file: /home/ana/f "a\n"
nl --number-format=rz --number-width=2 --number-separator=- f
