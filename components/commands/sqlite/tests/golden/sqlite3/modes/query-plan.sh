sqlite3 -csv :memory: 'CREATE TABLE a(x); CREATE TABLE b(y)' 'EXPLAIN QUERY PLAN SELECT * FROM a, b'
