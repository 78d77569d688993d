#@ fixture: project
git --version; echo "[$?]"; git -h 2>&1; echo "[$?]"; git 2>&1; echo "[$?]"; git frobnicate 2>&1; echo "[$?]"; git -C; echo "[$?]"; git -C missing status; echo "[$?]"; git -C p/a.txt status; echo "[$?]"; git -C p init; git -C p -C src frobnicate; echo "[$?]"; pwd; git -Cp status; echo "[$?]"
