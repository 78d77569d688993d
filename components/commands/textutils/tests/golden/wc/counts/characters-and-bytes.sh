#@ input: "\xC3\xA9"
wc -m -c
