#@ file: /home/ana/f "foo\nbar\nxfoox\n"
nl -b pfoo f
