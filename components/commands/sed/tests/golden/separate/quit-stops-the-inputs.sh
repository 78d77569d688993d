#@ file: /home/ana/a "1\n2\n"
#@ file: /home/ana/b "3\n"
sed -s 1q a b
