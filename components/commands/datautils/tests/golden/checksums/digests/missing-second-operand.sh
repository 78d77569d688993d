#@ file: /home/ana/abc "abc"
md5sum abc missing
