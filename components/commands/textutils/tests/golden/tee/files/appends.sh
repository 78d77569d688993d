#@ file: /home/ana/f "first\n"
echo more | tee -a f g && cat f g
