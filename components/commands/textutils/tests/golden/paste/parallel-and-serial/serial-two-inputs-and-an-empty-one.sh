#@ file: /home/ana/a "a\nb\n"
#@ file: /home/ana/b "1\n2\n"
#@ file: /home/ana/e ""
paste -s a e b
