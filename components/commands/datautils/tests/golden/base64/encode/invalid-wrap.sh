#@ file: /home/ana/f "x"
base64 -w x f; base64 -w x missing
