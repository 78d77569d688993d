#@ file: /home/ana/f "a\n"
#@ file: /home/ana/g "z\nz\n"
grep -c z f g
