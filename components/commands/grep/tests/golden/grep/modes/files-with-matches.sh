#@ file: /home/ana/f "a\n"
#@ file: /home/ana/g "z\n"
grep -l z f g
