#@ file: /home/ana/f "1\n"
for i in 1 2 3 4 5; do sed ':a;ba' f; done
