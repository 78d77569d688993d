#@ file: /home/ana/f "\xC3\xA9"
split -b 1 f p && wc -c pa* && cat paa pab
