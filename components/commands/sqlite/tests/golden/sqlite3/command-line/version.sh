sqlite3 -version; sqlite3 --version
