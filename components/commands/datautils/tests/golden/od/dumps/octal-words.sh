#@ file: /home/ana/f "abc"
od f; hexdump f; hexdump -x f
