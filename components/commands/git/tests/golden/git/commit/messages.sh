#@ fixture: project
#@ now: 5s
cd p; git init >/dev/null; git commit -m x 2>&1; echo "[$?]"; git add -A; git commit 2>&1; echo "[$?]"; git commit -m 2>&1; echo "[$?]"; git commit -m "first one"; git commit -m again 2>&1; echo "[$?]"; echo changed >> a.txt; git commit -m -a; echo again >> a.txt; echo new > new.txt; git commit -am second; git status
