#@ input: "\xC3\xA91\n"
cut -b 1
