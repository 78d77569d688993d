#@ file: /home/ana/f "abcdef"
od -j 2 f; od -N 2 -c f
