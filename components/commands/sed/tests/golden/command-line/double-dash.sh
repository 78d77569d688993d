#@ file: /home/ana/-n "1\n"
sed p -- -n
