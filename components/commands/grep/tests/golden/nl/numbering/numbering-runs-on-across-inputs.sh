#@ file: /home/ana/f "a\nb\n"
#@ file: /home/ana/g "c\nd\n"
nl f g
