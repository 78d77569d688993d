#@ file: /home/ana/f "abcdefghijklmnopqrstuvwxyz01234"
#@ file: /home/ana/e ""
xxd -p f; xxd -p e; echo "status $?"
