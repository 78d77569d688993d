#@ file: /home/ana/f "Hello\n"
xxd f; xxd -u f; xxd -g 1 f; xxd -g 0 f; xxd -g 4 f
