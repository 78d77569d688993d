sed k
