#@ fixture: expansion
echo *.md
