yes x --help | head -n 1
