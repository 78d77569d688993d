#@ file: /home/ana/f "a.b\naxb\na.bc\n"
grep -F -x a.b f
