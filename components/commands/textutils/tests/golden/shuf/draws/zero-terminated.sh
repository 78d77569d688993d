shuf -z
