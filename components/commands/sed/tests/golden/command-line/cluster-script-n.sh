#@ file: /home/ana/f "1\n2\n3\n"
sed -en f
