#@ file: /home/ana/ab "AB"
#@ file: /home/ana/bytes "\x01\xff"
od -A x -t x1 ab; od -A n -t d1 bytes; od -A d -b ab; od -x ab; od -d bytes
