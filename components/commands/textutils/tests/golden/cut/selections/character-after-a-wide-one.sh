#@ input: "\xC3\xA91\n"
cut -c 2
