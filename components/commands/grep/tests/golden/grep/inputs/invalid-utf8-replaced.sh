#@ file: /home/ana/f "caf\xE9\n"
grep caf f
