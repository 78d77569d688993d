#@ fixture: tree
cp -P -f link B.sh; stat -c %N B.sh
