#@ file: /home/ana/abc "abc"
#@ file: /home/ana/list "a9993e364706816aba3e25717850c26c9cd0d89d  abc\n"
sha1sum --check list; echo "status $?"
