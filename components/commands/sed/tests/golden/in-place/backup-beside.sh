#@ file: /home/ana/f "x\n"
sed -i.bak s/x/y/ f; cat f f.bak
