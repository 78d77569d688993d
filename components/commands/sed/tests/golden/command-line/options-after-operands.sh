#@ file: /home/ana/f "1\n2\n"
sed 1d f -n
