#@ file: /home/ana/a "Apple 1\n"
#@ file: /home/ana/b "APPLE 2\n"
join -i a b; join a b; echo "status $?"
