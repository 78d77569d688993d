#@ file: /home/ana/g "abc\xC3\xA9"
tail -c 2 g
