#@ file: /home/ana/x "b\na"
#@ file: /home/ana/y "d\nc"
sort x y
