#@ file: /home/ana/f "1\n"
sed p f missing
