#@ file: /home/ana/e ""
#@ file: /home/ana/n "\n"
uniq e; uniq -c n
