printf 'SELECT\n.tables\n;\n' | sqlite3
