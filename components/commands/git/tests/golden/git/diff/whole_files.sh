#@ fixture: project
cd p; git init >/dev/null; printf 'a\nb' > t.txt; git add .; git commit -m base >/dev/null; printf 'a\nb\n' > t.txt; : > e.txt; rm src/b.txt; printf 'n\r\n' > new.txt; git diff; echo "[$?]"; git add e.txt; git diff --cached x; git diff --staged
