#@ file: /home/ana/a "1\n2\n3\n"
#@ file: /home/ana/b "4\n5\n"
sed -i 2q a b; cat a b
