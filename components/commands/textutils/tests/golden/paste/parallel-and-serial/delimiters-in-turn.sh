#@ file: /home/ana/x "x\n"
#@ file: /home/ana/y "y\n"
#@ file: /home/ana/z "z\n"
paste -d ',:' x y z; paste -d ',:' x y z x
