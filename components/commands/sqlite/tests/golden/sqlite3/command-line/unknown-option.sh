sqlite3 -x; sqlite3 --x
