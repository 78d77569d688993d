cut -f ,
