#@ file: /home/ana/a "a\nb\nc\n"
paste -s -d ',:' a
