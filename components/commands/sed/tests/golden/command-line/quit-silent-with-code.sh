#@ file: /home/ana/f "1\n2\n"
sed 2Q7 f
