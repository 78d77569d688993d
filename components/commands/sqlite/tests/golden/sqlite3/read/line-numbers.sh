printf 'SELECT 1;\n\nSELEC 3;\n' > s.sql; sqlite3 :memory: '.read s.sql'
