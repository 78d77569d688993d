date '+x\'
