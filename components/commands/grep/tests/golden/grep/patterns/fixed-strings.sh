#@ file: /home/ana/f "a.b\naxb\n"
grep -F a.b f
