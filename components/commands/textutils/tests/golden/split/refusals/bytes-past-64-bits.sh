#@ file: /home/ana/f "x\n"
split -b 18014398509481984k f; ls
