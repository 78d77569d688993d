#@ file: /home/ana/a "x\n"
#@ file: /home/ana/secret "x" 000
file a secret
