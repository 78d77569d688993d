#@ file: /home/ana/f "1\n"
awk '{ print }' -F: f
