printf '.once o.txt\nSELEC;\nSELECT 1;\nSELECT 2;\n' | sqlite3; cat o.txt
