#@ file: /home/ana/f "ab\x01"
hexdump -b f; hexdump -d f
