sqlite3 :memory: '.read missing.sql'
