#@ fixture: files
f() { exit 4; }; f; echo x
