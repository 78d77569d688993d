#@ file: /home/ana/g "\xC3\xA9"
head -c 1 g
