#@ fixture: project
cd p; git init >/dev/null; git add .; git commit -m first; echo edit >> a.txt; echo new > c.txt; git add c.txt; echo more >> c.txt; echo d > d.txt; rm src/b.txt; git status; git add . src; git status
