#@ file: /home/ana/f "a\nb\nc\nd\n"
grep -A +2 a f
