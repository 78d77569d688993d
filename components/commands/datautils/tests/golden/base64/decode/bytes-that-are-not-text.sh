#@ file: /home/ana/a "/w==\n"
base64 -d a
