seq -f %03g 3
