#@ file: /home/ana/g "a\nb"
tail -n 1 g
