#@ fixture: guarded
sed -i s/x/y/ readonly
