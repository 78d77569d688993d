#@ file: /home/ana/f "x"
xxd -c x f; xxd -g -1 f; xxd -s y f; xxd -l -1 f
