#@ fixture: powershell
#@ input: "it's\n"
xargs -d '\n' echo
