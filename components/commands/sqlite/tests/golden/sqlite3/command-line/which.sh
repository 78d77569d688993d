which sqlite3; sqlite3 -version
