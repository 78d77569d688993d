#@ file: /home/ana/a "x\n"
echo x | diff - a
