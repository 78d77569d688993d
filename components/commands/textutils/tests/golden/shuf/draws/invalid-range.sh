shuf -i 3; shuf -i a-5; shuf -i -2-0
