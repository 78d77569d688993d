#@ file: /home/ana/f "a\nb\nc\n"
grep -e a -e b f
