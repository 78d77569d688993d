#@ file: /home/ana/a "1"
#@ file: /home/ana/b "2\n"
sed p a b
