yes '' | wc
