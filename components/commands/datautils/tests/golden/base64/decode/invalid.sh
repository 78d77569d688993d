#@ file: /home/ana/a "aGVs*bG8="
base64 -d a; echo "status $?"; base64 -d -i a
