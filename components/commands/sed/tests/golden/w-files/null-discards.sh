#@ file: /home/ana/f "a\n"
sed 'w /dev/null' f; ls /dev
