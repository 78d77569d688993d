#@ file: /home/ana/f "1\n2\n3"
split -l 2 f p && head paa pab
