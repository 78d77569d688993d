#@ now: 5s
#@ file: /home/ana/f "one\ntwo\nthree\n"
shuf f; echo --; shuf -n 1 f; echo --; shuf f extra
