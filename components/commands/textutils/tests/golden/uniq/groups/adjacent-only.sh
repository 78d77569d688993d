#@ file: /home/ana/f "a\na\nb\na\n"
uniq f; uniq -c f
