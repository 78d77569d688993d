#@ file: /home/ana/a.txt "hello\n"
#@ dir: /home/ana/d
ln -s a.txt l; file d x l; file -L -b l; file -b d; file -i l
