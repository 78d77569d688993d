#@ file: /home/ana/text "the cat\nthe dog\na cat\n"
awk '{ for (i = 1; i <= NF; i++) n[$i]++ } END { for (w in n) print w, n[w] }' text
