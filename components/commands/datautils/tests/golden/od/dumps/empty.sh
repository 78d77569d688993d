#@ file: /home/ana/e ""
od e; hexdump e; hexdump -C e
