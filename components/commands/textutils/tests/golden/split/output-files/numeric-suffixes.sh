#@ cwd: /tmp
yes | head -n 10 | split -d -a 1 -l 1 && ls
