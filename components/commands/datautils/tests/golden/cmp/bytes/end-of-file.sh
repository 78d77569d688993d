#@ file: /home/ana/short "abc"
#@ file: /home/ana/long "abcdef"
#@ file: /home/ana/empty ""
cmp short long; cmp empty long; cmp -s short long; echo "status $?"
