#@ file: /home/ana/f "ab\r\ncde"
#@ file: /home/ana/g "ab\r"
wc -L f; wc -L g
