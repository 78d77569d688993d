yes | wc
