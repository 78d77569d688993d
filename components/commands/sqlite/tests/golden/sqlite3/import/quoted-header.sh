printf '"x""y","multi\nline"\n1,2\r\n' > q.csv; sqlite3 :memory: '.import --csv q.csv t' .schema '.mode quote' 'SELECT * FROM t'
