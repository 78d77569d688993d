#@ input: "xab\nyac\nzbc\n"
uniq -s 1 -w 1
