#@ fixture: tree
mv -T docs a.txt
