sed -E 's/(a/x/'
