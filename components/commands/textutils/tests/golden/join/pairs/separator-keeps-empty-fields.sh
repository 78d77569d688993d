#@ file: /home/ana/a "a,,b\n"
#@ file: /home/ana/b "a,c\n"
join -t , a b
