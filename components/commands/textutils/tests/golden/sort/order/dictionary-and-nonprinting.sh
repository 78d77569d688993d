#@ input: "b-c\na_d\n\x01z\ny\n"
sort -d -i
