#@ file: /home/ana/dump "ff\n"
xxd -r -p dump
