#@ dir: /home/ana/locked
#@ input: "a\n"
chmod 555 locked; sort -o locked/f; echo "status $?"
