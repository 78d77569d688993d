#@ file: /home/ana/f "a\nb\n"
#@ file: /home/ana/script "s/a/x/\n# a comment\n2d\n"
sed -f script f
