#@ cwd: /tmp
echo one | split -a 0 - only && cat only
