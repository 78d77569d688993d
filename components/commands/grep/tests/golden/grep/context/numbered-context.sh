#@ file: /home/ana/f "a\nb\nc\n"
grep -n -C 1 b f
