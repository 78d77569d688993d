#@ fixture: project
cd p; git init 2>&1; echo "[$?]"; git init 2>&1; echo "[$?]"; git init ../q/r 2>&1; echo "[$?]"; git status 2>&1; cd ../q/r; git status
