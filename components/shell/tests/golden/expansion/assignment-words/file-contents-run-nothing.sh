#@ file: /home/ana/words "one touch /tmp/owned\n"
x=$(cat words); echo "$x"; test -e /tmp/owned; echo $?
