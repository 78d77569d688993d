#@ file: /home/ana/f "1\n"
sed ':a;ba' f
