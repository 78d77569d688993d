yes abcdefghijklmno | head -n 128 | split -b 1k - b && wc -c ba*
