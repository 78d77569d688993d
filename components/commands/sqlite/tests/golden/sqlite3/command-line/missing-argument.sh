sqlite3 -separator
