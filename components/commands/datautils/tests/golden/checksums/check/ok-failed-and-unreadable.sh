#@ file: /home/ana/abc "abc"
#@ file: /home/ana/secret "x" 000
#@ file: /home/ana/list "900150983cd24fb0d6963f7d28e17f72  abc\n900150983cd24fb0d6963f7d28e17f72 *abc\n900150983CD24FB0D6963F7D28E17F72  abc\nonlyadigest\n\n00  missing\n00  secret\n"
md5sum -c list
