#@ fixture: files
for x in a b; do for y in c d; do echo $x$y; break 2; done; done; echo end
