#@ dir: /home/ana/e
#@ cwd: /home/ana/e
ls -l
