sqlite3 :memory: "SELECT 'ab' || char(0) || 'cd'"; sqlite3 -csv :memory: "SELECT 'ab' || char(0) || 'cd'" | od -c
