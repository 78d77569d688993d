#@ file: /home/ana/f "a\xffb"
wc -c -m f
