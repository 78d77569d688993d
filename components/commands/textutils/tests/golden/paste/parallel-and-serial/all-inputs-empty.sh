#@ file: /home/ana/e ""
paste e e; paste -s e e
