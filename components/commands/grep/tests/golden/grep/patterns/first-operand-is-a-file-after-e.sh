#@ file: /home/ana/a "xb\nya\n"
grep a -e b
