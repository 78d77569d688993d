#@ file: /home/ana/f "a b\nc\n"
wc -c -l f
