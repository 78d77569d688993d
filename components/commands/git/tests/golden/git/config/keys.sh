#@ fixture: project
cd p; git init >/dev/null; git config 2>&1; echo "[$?]"; git config user.name 2>&1; echo "[$?]"; git config user.name "Ana Lima" extra; git config user.name; git config --global; git add a.txt; git commit -m m >/dev/null; git log | head -2
