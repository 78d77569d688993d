#@ input: "release1.10\nrelease1.9\na10b\na2b\na007\na7\n"
sort -V
