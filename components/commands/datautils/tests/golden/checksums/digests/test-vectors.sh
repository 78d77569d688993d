#@ file: /home/ana/abc "abc"
md5sum abc; sha1sum abc; sha256sum abc; md5sum -b -t abc abc
