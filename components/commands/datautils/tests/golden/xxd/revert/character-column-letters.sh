#@ file: /home/ana/letters "00000000: 6162  ab\n"
#@ file: /home/ana/digits "00000000: 41  2a\n"
xxd -r letters; xxd -r digits; echo; xxd -r -c 1 digits
