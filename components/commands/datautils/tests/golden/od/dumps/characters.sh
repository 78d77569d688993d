#@ file: /home/ana/f "a\tb\n\r\x07\xff"
od -c f; hexdump -c f
