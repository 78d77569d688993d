#@ input: "alpha\nbeta\n"
grep -r alpha
