#@ file: /home/ana/data "d1\nd2\n"
#@ file: /home/ana/main "m1\nm2\nm3\n"
awk 'NR == 1 {
  getline; print "getline:", $0, NR, FNR
  getline v; print "getline v:", v, NR, FNR
  getline < "data"; print "getline < file:", $0, NR, FNR
  getline w < "data"; print "getline w < file:", w, NR, FNR
  "echo c" | getline; print "cmd | getline:", $0, NR, FNR
  "echo d" | getline x; print "cmd | getline x:", x, NR, FNR
}' main
