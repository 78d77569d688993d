#@ file: /home/ana/f "abc\n"
grep -o -E 'a|ab' f
