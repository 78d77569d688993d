#@ file: /home/ana/f "a,b,c,d\n"
cut -d , -f 2- f; cut -d , -f -2 f
