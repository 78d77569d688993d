#@ file: /home/ana/f "a\r\nb\r\nc\r"
grep -n . f
