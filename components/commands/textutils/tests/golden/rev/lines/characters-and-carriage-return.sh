#@ file: /home/ana/f "\xC3\xA9t\xC3\xA9\r\n\n"
rev f
