#@ file: /home/ana/f "Apple\nAPPLE\nstraße\nSTRASSE\n"
uniq -i f; uniq -D -i f
