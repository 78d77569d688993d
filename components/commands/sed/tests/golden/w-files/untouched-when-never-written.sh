#@ file: /home/ana/f "1\n"
sed '/nomatch/w out' f; ls out
