#@ file: /home/ana/a "aGVsbG8=\n"
#@ file: /home/ana/b "aGVs bG8="
#@ file: /home/ana/c "aGVsbG8=garbage"
#@ file: /home/ana/d "aGVsbA"
base64 -d a; echo; base64 -d b; echo; base64 -d c; echo; base64 -d d; echo; base64 -d -w x a
