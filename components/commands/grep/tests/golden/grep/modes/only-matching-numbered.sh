#@ file: /home/ana/f "a1b22\nc\n3\n"
grep -o -n '[0-9][0-9]*' f
