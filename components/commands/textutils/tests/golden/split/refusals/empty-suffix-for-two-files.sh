#@ file: /home/ana/f "1\n2\n"
split -a 0 -l 1 f; ls
