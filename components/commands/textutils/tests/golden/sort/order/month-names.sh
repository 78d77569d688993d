#@ input: "mar\nxyz\nJANUARY\n  feb\njan\n"
sort -M
