#@ file: /home/ana/f "Hello\n"
#@ file: /home/ana/long "0123456789abcdefXYZ"
hexdump -C f; hexdump -C long
