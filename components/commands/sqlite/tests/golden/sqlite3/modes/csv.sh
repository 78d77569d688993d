sqlite3 -csv :memory: "SELECT 'x,y', '', NULL, 'plain', 'it''s'" | od -c
