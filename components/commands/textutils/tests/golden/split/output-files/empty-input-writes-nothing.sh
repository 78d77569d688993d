#@ file: /home/ana/f ""
split f && ls
