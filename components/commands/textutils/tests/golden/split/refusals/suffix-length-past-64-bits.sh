#@ file: /home/ana/f "x\n"
split -a 14 f; ls
