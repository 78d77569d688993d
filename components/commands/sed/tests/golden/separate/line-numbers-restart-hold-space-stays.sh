#@ file: /home/ana/a "x\n"
#@ file: /home/ana/b "y\n"
sed -s '=;x' a b
