#@ fixture: project
#@ now: 7s
cd p; git init >/dev/null; git log; echo "[$?]"; git add .; git commit -m "first" >/dev/null; echo x >> a.txt; git commit -am "two
lines" >/dev/null; git log; echo "[$?]"
