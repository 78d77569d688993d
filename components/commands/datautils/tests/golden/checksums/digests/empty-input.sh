#@ file: /home/ana/e ""
md5sum < e; sha1sum < e; sha256sum < e
