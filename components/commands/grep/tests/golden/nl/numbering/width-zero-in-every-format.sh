#@ file: /home/ana/f "a\n"
nl -w 0 -n rz f; nl -w 0 -n ln f; nl -w 0 -n rn -v -3 f
