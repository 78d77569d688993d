#@ file: /home/ana/f "0123456789"
xxd -c 0 -l 3 f; xxd -c 4 f; xxd -s 4 f
