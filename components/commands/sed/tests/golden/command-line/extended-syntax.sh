#@ file: /home/ana/f "aaa b\n"
sed -E 's/(a+) (b)/\2 \1/' f; sed -r 's/a{2}/x/' f; sed --regexp-extended 's/a|b/-/g' f
