#@ file: /home/ana/f "x\n"
echo 1 | wc -l - f
