#@ file: /home/ana/f "a\nc\nb\n"
sort -c f
