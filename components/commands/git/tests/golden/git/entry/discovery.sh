#@ fixture: project
cd p; git init >/dev/null; cd src; git add b.txt; git status; git add ../../x 2>&1; echo "[$?]"; git init inner >/dev/null; cd inner; git status; chmod 0 .git/state.json; git status
