basename dir/file.txt .txt; basename .txt .txt; basename file.txt x.txt
