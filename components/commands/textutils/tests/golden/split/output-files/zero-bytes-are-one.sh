#@ file: /home/ana/f "abc"
split -b 0 f && ls
