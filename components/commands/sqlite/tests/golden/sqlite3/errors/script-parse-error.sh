printf 'SELECT 1;\nSELEC 2;\n' | sqlite3; echo $?
