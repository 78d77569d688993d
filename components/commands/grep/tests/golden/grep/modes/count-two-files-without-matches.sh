#@ file: /home/ana/f "a\n"
#@ file: /home/ana/g "b\n"
grep -c z f g
