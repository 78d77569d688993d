#@ file: /home/ana/f "foo\n\nbar\n"
nl -b p f
