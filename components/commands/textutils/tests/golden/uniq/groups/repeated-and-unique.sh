#@ file: /home/ana/f "a\na\nb\nc\nc\nc\n"
uniq -d f; echo --; uniq -u f; echo --; uniq -d -u f; echo --; uniq -c -D f
