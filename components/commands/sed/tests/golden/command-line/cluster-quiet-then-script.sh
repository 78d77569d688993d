#@ file: /home/ana/f "1\n2\n"
sed -ne 1p f
