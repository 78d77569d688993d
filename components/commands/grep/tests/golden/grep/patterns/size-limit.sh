#@ file: /home/ana/f "a\n"
p='.{1000}'; q=$p$p$p$p$p$p$p$p$p$p; grep -E "$q$q$q$q$q$q$q$q$q$q" f
