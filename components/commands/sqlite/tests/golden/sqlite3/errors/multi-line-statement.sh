printf 'SELECT\n1\n+ nosuch;\n' | sqlite3
