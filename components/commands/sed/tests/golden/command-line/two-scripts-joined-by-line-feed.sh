#@ file: /home/ana/f "1\n2\n"
sed -n -e p -e p f
