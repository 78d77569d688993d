date '+100\%'
