#@ file: /home/ana/f "a\nx\nb\n"
grep -C 18446744073709551615 x f
