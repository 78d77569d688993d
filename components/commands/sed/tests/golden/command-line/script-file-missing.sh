sed -f nowhere f
