#@ file: /home/ana/a "1\n"
#@ file: /home/ana/b "2"
sed p a b
