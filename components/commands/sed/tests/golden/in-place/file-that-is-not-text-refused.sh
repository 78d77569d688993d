#@ fixture: guarded
sed -i s/a/b/ binary; echo "status $?"; sed -n l binary
