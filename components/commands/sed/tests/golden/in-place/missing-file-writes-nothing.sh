#@ file: /home/ana/existing "x\n"
sed -i p missing existing; echo "status $?"; cat existing
