#@ file: /home/ana/a "a\n"
join a missing
