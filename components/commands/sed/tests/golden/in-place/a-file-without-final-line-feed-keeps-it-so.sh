#@ file: /home/ana/a "1"
#@ file: /home/ana/b "2\n"
sed -i p a b; cat a; echo "|"; cat b
