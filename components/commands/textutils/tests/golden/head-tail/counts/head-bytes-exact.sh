#@ file: /home/ana/g "a\nb"
head -c 3 g
