#@ file: /home/ana/f "x\n"
split f nowhere/p
