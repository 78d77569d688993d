#@ file: /home/ana/f "x"
sed '$a tail' f
