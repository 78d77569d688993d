#@ file: /home/ana/a "x\n"
#@ file: /home/ana/b "y\n"
sed = a b
