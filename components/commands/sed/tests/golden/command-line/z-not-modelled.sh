sed -z p
