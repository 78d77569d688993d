sqlite3 :memory: '.open :memory:' 'CREATE TABLE t(a)'; ls; sqlite3 '' 'CREATE TABLE t(a)'; ls
