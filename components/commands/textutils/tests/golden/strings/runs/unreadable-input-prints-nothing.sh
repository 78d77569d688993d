#@ file: /home/ana/f "abcd"
strings f missing
