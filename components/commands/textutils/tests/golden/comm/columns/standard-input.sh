#@ file: /home/ana/b "y\nz\n"
echo "x
y" | comm - b
