sqlite3 x.db 'CREATE TABLE t(a)'; sqlite3 :memory: '.open --new x.db' .tables; sqlite3 x.db .tables
