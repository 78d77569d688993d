#@ file: /home/ana/gaps "a\n\n\nb"
#@ file: /home/ana/tab "x\ty"
#@ file: /home/ana/secret "s" 0200
cat -A tab
