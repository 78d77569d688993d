#@ file: /home/ana/f "1\n2\n3\n"
#@ file: /home/ana/extra "x\ny\n"
sed '1r extra
R extra' f
