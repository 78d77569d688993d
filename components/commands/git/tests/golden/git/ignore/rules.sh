#@ fixture: project
#@ file: /home/ana/p/app.log "tracked\n"
cd p; git init >/dev/null; git add app.log; git commit -m base >/dev/null; printf '*.log\n*.tmp\n!keep.tmp\n# comment\n\n/tmp\nbuild/\n' > .gitignore; mkdir -p sub tmp src/tmp build/x; for f in debug.log sub/x.log a.tmp keep.tmp tmp/x src/tmp/y build/x/z build2; do echo x > $f; done; echo changed >> app.log; printf '!x.log\n' > sub/.gitignore; git status
