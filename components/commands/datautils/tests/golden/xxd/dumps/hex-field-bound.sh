#@ file: /home/ana/f "x"
xxd -c 21846 -g 1 f; xxd -c 32768 -g 0 f; xxd -c 21845 -g 1 f | wc -c
