#@ file: /home/ana/f "a\nb\n"
sed 'w /dev/stderr' f
