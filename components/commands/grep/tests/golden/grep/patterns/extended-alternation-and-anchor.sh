#@ file: /home/ana/f "xb\nbx\na\n"
grep -E 'a|^b' f
