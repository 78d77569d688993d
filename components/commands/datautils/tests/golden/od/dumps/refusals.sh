#@ file: /home/ana/f "x"
od -A z f; od -t x2 f; od -j x f; od -N -1 f; od missing
