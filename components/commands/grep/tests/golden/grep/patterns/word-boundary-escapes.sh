#@ file: /home/ana/f "this is\nthistle\n"
grep '\<is\>' f
