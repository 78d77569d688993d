#@ file: /home/ana/f "a\n"
sed -i '=;p;w /dev/stdout' f; cat f
