#@ input: "a\xC3\xA9\n"
fold -b -w 1
