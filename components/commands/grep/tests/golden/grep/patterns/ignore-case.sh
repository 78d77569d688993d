#@ file: /home/ana/f "Alpha\nbeta\nALPHA\n"
grep -i alpha f
