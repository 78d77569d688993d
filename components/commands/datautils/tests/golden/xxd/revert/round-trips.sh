#@ file: /home/ana/f "Hi, you\n"
xxd f | xxd -r; xxd -p f | xxd -r -p
