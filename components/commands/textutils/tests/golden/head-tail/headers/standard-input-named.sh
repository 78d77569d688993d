echo a | head -v
