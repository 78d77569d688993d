#@ file: /home/ana/f "hello"
#@ file: /home/ana/e ""
base64 f; base64 -w 4 f; base64 -w 0 e; base64 e
