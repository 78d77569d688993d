#@ file: /home/ana/f "foo bar\nfoobar\n(foo)\nbarfoo\n"
grep -w foo f
