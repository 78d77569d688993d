#@ file: /home/ana/f "abcd"
echo efgh | strings f - f
