#@ file: /home/ana/f "file\n"
echo in | sed p f -
