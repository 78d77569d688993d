#@ file: /home/ana/a.awk "function double(x) { return 2 * x }"
#@ file: /home/ana/b.awk "BEGIN { print double(21) }"
awk -f a.awk -f b.awk
