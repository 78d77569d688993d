#@ fixture: links
#@ cwd: /home/ana/p
realpath loop1; realpath -e loop1
