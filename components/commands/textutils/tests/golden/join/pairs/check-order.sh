#@ file: /home/ana/a "b 1\na 2\n"
#@ file: /home/ana/b "a x\nb y\n"
join a b; echo "status $?"; join --check-order a b; join --check-order --nocheck-order a b
