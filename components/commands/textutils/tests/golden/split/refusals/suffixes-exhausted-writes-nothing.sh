#@ cwd: /tmp
yes | head -n 11 | split -d -a 1 -l 1; ls
