#@ file: /home/ana/f "x\n"
sed -in p f; cat f fn
