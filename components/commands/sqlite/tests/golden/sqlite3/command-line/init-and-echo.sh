printf 'SELECT 7;\n.print from-init\n' > init.sql; sqlite3 -init init.sql -echo :memory: 'SELECT 8' '.print done'; sqlite3 -init missing.sql :memory: 'SELECT 1'
