sqlite3 -help
