#@ file: /home/ana/f "x\n"
split -l abc f
